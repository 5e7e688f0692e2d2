#pragma once
// The reconciliation screens the main menu opens, and what they share.
#include <QString>

class Window;

Window* openConciliaciones(); // "BM05": the reconciliation list

// Runs a writing command whose status row carries `Error`: true when it is empty; otherwise the
// refusal is shown as it came (a failed call has shown its error) and false is returned.
bool runStatusCommand(const QString& command);

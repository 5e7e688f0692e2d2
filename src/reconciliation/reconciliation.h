#pragma once
// The reconciliation screens the main menu opens, and what they share.
#include <QString>

class Window;

Window* openConciliaciones(); // "BM05": the reconciliation list


#pragma once
// The reconciliation screen the main menu opens: created, not shown yet (the menu opens it as its child).
class Window;

Window* openConciliaciones(); // "BM05": the reconciliation list

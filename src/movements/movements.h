#pragma once
// The bank-movement screens the main menu opens. Each creates its window, not shown yet: the
// menu opens it as its child.
class Window;

Window* openMovimientos();   // "BM04": the movement list
Window* openLiberaReserva(); // "BM07": reserve release
Window* openTransferencias(); // "BM08": transfers between accounts

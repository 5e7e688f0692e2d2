#pragma once
// The bank-movement screens the main menu opens. Each creates its window, not shown yet: the
// menu opens it as its child.
class Window;

Window* openMovimientos();   // "BM04": the movement list
Window* openLiberaReserva(); // "BM07": reserve release
Window* openTransferencias(); // "BM08": transfers between accounts
Window* openAnulaciones();    // "BM00": voids
// "BM09": the bulk load from a spreadsheet has no window: it runs while the menu waits hidden, and
// answers null, so the menu shows again after it
Window* openCargaMovimientos();

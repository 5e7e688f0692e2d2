#pragma once
// The catalogue screens the main menu opens. Each creates its list window, not shown yet:
// the menu opens it as its child.
class Window;

Window* openBancosCatalog();        // "BC00": banks, their accounts and check-number ranges
Window* openTransaccionesCatalog(); // "BC01": transaction types
Window* openTasasCambio();          // "BC02": exchange rates
Window* openFormatosCheques();      // "BC03": check print formats

#pragma once
// The catalogue screens the main menu opens. Each creates and shows its list window and
// returns it; the menu connects the window's closed signal itself.
class Window;

Window* openBancosCatalog();        // "BC00": banks, their accounts and check-number ranges
Window* openTransaccionesCatalog(); // "BC01": transaction types
Window* openTasasCambio();          // "BC02": exchange rates

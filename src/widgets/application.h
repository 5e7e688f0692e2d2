#pragma once
// What the program sets up once, before its first window: its name and the Spanish texts of
// the standard buttons and dialogs ("Aceptar", "Sí", "No", "Cancelar").
#include <QString>

// Call after the QApplication exists. The program's name is not appended to window captions:
// every caption is exactly the window's own.
void setUpApplication();

// Loads Qt's own Spanish translation; false when it is not installed.
bool loadSpanishTranslation();

#include "app/screens.h"
#include "app/frmMenu.h"

void registerScreens()
{
    // Screens are added here as their subsystems are built; a code without a screen
    // shows the menu again at once.
    [[maybe_unused]] auto& table = frmMenu::screens();
}

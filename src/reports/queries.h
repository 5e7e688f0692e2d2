#pragma once
// The statement, document query and void screens the main menu opens. Each creates its window,
// not shown yet: the menu opens it as its child.
class Window;

Window* openEstadoCuenta();       // "BR00": account statement
Window* openConsultaDocumentos(); // "BN00": document query

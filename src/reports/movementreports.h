#pragma once
// The movement report screens the main menu opens. Each creates its window, not shown yet: the
// menu opens it as its child.
class Window;

Window* openDetalleMovimientos(); // "BR01": the movement detail report

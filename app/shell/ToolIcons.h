#pragma once

#include <QIcon>

// The toolbar's pictures, drawn rather than shipped so they scale cleanly.
// Indices as the toolbar uses them: 0 locked, 1 unlocked; weather 0 sunny,
// 1 rain; bells 2 running, 3 paused.
namespace ToolIcons {
QIcon lock(int image);
QIcon weather(int image);
QIcon bell(int image);
QIcon settings();
QIcon timetables();
QIcon reading();
QIcon belllog();
QIcon help();
QIcon close();
QIcon app();
} // namespace ToolIcons

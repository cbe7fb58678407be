#pragma once

#include <functional>

class QObject;

// Tells `changed(online)` whenever the system's network comes up or goes
// down, for as long as `context` lives. Nothing is told where the system
// offers no such notice. (Qt 5: the bearer manager; Qt 6: network information.)
void watchOnlineState(QObject *context, std::function<void(bool online)> changed);

#pragma once

class MainWindow;

// Turns the main window's tray icon to its unread image and sets the shared
// unread flag; MainWindow::resetTrayIcon() turns it back.
void showUnreadOnTray(MainWindow *window);

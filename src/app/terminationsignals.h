#pragma once

class QObject;

// Ends the event loop cleanly on SIGTERM, SIGINT and SIGHUP (a session that
// logs out, a Ctrl+C), so the window geometry is saved and the database
// closed as on an ordinary quit.
void quitOnTerminationSignals(QObject *application);

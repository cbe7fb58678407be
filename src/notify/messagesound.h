#pragma once

// Plays the message sound once, for messages that the desktop's
// notification service shows without a sound of its own.
void playMessageSound();

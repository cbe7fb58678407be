#pragma once

// The program's start-up sequence; main() only calls this.
int runKestrelhub(int argc, char **argv);

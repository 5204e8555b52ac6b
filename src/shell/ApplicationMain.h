#pragma once

// The process entry: runs the application loop with AppDelegate as the application delegate and
// answers its exit status.
int applicationMain(int argc, char **argv);

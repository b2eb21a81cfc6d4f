/*
 * Passes the arguments to WinMain and returns its result.
 */
#include "app/Project1.h"

int main(int argc, char** argv) { return mirut::app::WinMain(argc, argv); }

/*
 * Hands the program to run, whose result becomes the exit status.
 */
#include "app_lib/run.hpp"

int main() { return morvel::app_lib::run(); }

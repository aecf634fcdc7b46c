#include "lib/run.h"

int main() { return morvel::app_lib::run(); }

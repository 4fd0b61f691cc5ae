/*
 * Hands the process arguments to SaverMain and returns its status.
 */
#include "app/app.h"

int main(int argc, char** argv) { return SaverMain(argc, argv); }

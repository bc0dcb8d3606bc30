/*
 * Passes the arguments to runHost and returns its exit code.
 */
#include "host_main.h"

int main(int argc, char *argv[])
{
    return kavri::runHost(argc, argv);
}

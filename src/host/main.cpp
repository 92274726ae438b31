/*
 * Passes the arguments to host_main, whose result becomes the exit status.
 */
#include "host/host.h"

int main(int argc, char** argv) {
    return vls::host_main(argc, argv);
}

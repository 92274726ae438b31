/*
 * Runs filter_main with VLS80_PROGRAM and returns its result as exit status.
 */
#include "cups/filter.h"

int main(int argc, char** argv) {
    return vls::cups::filter_main(argc, argv, vls::cups::FilterSetup{VLS80_PROGRAM});
}

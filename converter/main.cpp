#include "PelmoraApp.h"

// No arguments, no window: the job file is the only input and output.
int main() {
    theApp.InitInstance();
    return 0;
}

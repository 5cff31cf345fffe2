// The recorder's entry point: runs the application object (theApp).
#include "mfc/CWinApp.h"

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }

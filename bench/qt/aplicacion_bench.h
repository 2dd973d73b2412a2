// The one application object of a benchmark program that shows windows. It
// lives in main() (aplicacion_bench.cpp) around every benchmark of the
// program, so it is built once and ended before the program's statics.
#pragma once

class QApplication;

QApplication& Aplicacion();

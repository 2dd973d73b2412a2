#pragma once
// The system calls the link makes on its line, counted: the program's calls
// to read, write, recv, send, poll and a terminal's tcgetattr and tcsetattr
// go through counting wrappers (the linker's --wrap, set for this benchmark
// program only), so that an exchange's count can be put beside the bare
// round trip's. The rest (open, close, connect, ioctl) are the line's
// opening and closing, and the trace's.

#include <cstdint>

namespace prueba {

// The calls made so far by every thread of the program.
int64_t LlamadasSistema();

}  // namespace prueba

#pragma once
// pictjoin: pastes one-bit pictures into a base picture and writes a line of
// text as a one-bit picture, all as BMP files. Plain C exports; paths and
// texts are UTF-8. Each answers 0 when it wrote its output, -1 when nothing
// was written.

#ifdef __cplusplus
extern "C" {
#endif

int CombinaBMPs(const char* path_salida, const char* path_encima, int x, int y, const char* path_base);
int CombinaBMPs2(const char* path_salida, const char* path_encima, int x, int y, const char* path_base);
int Annotate(const char* path_salida, const char* texto);

#ifdef __cplusplus
}
#endif

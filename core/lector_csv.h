#pragma once
// A reader of comma-separated text, one line at a time, with quoted fields.
// One reader for the whole process (one file at a time): the caller opens
// the file, calls LeeLineaCSV once per line and takes the fields of that line
// with NumCamposCSV and CampoCSV. Texts stay valid until the next line is
// read or the reader is freed. Bytes are returned as they are in the file.

#include <cstddef>
#include <cstdio>

// The line without its end (LF, CR or CR LF), or null at the end of the file
// or when memory runs out. Running out of memory is an error, not the end of
// the file: it shows "Falta memoria", frees the reader and FaltaMemoriaCSV
// then gives true until the next line is read.
char* LeeLineaCSV(std::FILE* fichero);
int NumCamposCSV();
// Field indice (from 0) of the last line read; null outside the fields.
char* CampoCSV(int indice);
void LiberaCSV();
bool FaltaMemoriaCSV();

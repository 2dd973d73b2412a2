#pragma once
// The print job of the reports the program writes as files (the settings
// print, the record reports): the file is opened with the program the desktop
// associates with it, on a worker thread that waits until that program ends.
// One job at a time across the user's processes ("PrintHtmlSema").

#include <string>

// Starts the job and returns at once; while another job runs the user is
// asked to wait and nothing else happens.
void ImprimeFicheroHtml(const char* path);

// The program that opens the file, its path the one argument ("xdg-open").
void FijaProgramaAbrirFichero(const std::string& programa);

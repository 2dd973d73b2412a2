#pragma once
// The print job of the reports the program writes as files (the settings
// print, the record reports): the file is opened with the program the desktop
// associates with it, on a worker thread that waits until that program ends.
// One job at a time across the user's processes ("PrintHtmlSema"). An XML
// document goes as the page its stylesheet makes of it (files/pagina_impresion.h),
// made on the worker: a stylesheet never holds up the window.

#include <string>

struct LOGICAL_DEVICE;

// Starts the job and returns at once; while another job runs the user is
// asked to wait and nothing else happens. The device, when given, is the
// one the document was written from: its logic settings print with their
// terms. A document whose page cannot be made (unreadable, a stylesheet
// that fails, reads another file, or is stopped for the time or memory it
// takes) is not opened: the user is told why ("Printing failed").
void ImprimeFicheroHtml(const char* path, const LOGICAL_DEVICE* p_LD);

// The program that opens the file, its path the one argument ("xdg-open").
void FijaProgramaAbrirFichero(const std::string& programa);

#pragma once
// The program's string table: numbered texts loaded by id.

// Registers the program's texts in the string table; runs once, on first use.
void RegistraCadenasPrograma();

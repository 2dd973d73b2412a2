#pragma once
// The namespace of the settings in a fileSet settings file: the template
// docSET.xml and the fileSet schemas name the same one.

constexpr const char* kEspacioAjustesFileSet = "urn:vantor:setara:settings";

#pragma once

#include <string>

// The application's name: by default the base name of the running executable without its
// extension ("Sentinex" for the shipped program). It is the user agent of every download and
// the last part of the settings key.
const std::string& ApplicationName();

// Companion tools that act for the program (the headless check) take on its name.
void SetApplicationName(std::string name);

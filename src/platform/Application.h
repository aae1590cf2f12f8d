#pragma once

#include <QString>

class QApplication;

// What the window program is called and how it starts.
namespace platform {

// The application title: the program's name, and the caption of its message boxes.
inline constexpr char ApplicationTitle[] = "Brindle Fixer";

// The caption of both windows: "Brindle file fixer. Version {major}.{minor}".
QString windowCaption();

// The program's name, version and desktop entry, as every part of it reports them.
void configureNames();

// Names, icon and quitting of the window program; only the start window's close ends it.
void configureApplication(QApplication &application);

} // namespace platform

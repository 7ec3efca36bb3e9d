#pragma once
// The one application object of a docuvo test program, made on first use.
#include <QApplication>

QApplication& qtApp();

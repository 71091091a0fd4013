#pragma once
// A template family's form file rendered straight into its place, as the
// dialogs made it before the order layer composed forms in memory
// (FormRendering.h). Kept as the reference the layer's forms are compared
// with byte for byte.

#include <QString>

class I_CodeGenModule;

// Takes strTemplateName out of the template archive beside the library, has
// pEngine (with its value tables added) render it into strFormPath and
// appends the trailer line with the CRC-32 of the rendered text. Shows its
// own message boxes. False (nothing shown) for a null engine; false after
// showing the reason when the template cannot be had or rendered, or when
// the trailer could not be appended (the trailer-less form is removed); true
// once the whole form with its trailer is written.
bool GenerateFormFile(I_CodeGenModule* pEngine, const QString& strFormPath, const QString& strTemplateName);

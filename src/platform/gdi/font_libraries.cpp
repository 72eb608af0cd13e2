// FreeType and fontconfig, opened when the first font is made: a run that draws no text loads
// neither (nor what they pull in). The functions the fonts call, forwarded by name.

#include "platform/host/runtime_module.h"

#include <cstdarg>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#ifndef ZORV_FREETYPE_SONAME
// The name with the major version is the one a runtime package installs; the plain .so name
// usually comes with the development package. A build may define another name before this point.
#define ZORV_FREETYPE_SONAME "libfreetype.so.6"
#endif
#ifndef ZORV_FONTCONFIG_SONAME
// Can be overridden at build time in the same way as the FreeType name.
#define ZORV_FONTCONFIG_SONAME "libfontconfig.so.1"
#endif

namespace {

// Hands the forwarders below their one shared library object. As a static inside a function it is
// made at the first call, so it is ready even if a static constructor in another file draws on it,
// and C++ guards that first call against threads.
zorv::DeferredLibrary& freetype()
{
    static zorv::DeferredLibrary library(ZORV_FREETYPE_SONAME);
    return library;
}

// An object of its own, so FreeType and fontconfig do not depend on each other here.
zorv::DeferredLibrary& fontconfig()
{
    static zorv::DeferredLibrary library(ZORV_FONTCONFIG_SONAME);
    return library;
}

} // namespace

// A line names the library accessor, the function, its typed parameters and then the same
// parameters as bare arguments, in the same order. The parameter types have to agree with the
// included headers, which declare the same functions. Functions without parameters are written
// with (void) and (). When font code starts to call another function of either library, it needs a
// line here, unless the build links that library directly.
ZORV_FORWARD(freetype, FT_Init_FreeType, (FT_Library* library), (library))
ZORV_FORWARD(freetype, FT_Done_FreeType, (FT_Library library), (library))
ZORV_FORWARD(freetype, FT_New_Face, (FT_Library library, const char* path, FT_Long index, FT_Face* face),
    (library, path, index, face))
ZORV_FORWARD(freetype, FT_Done_Face, (FT_Face face), (face))
ZORV_FORWARD(freetype, FT_Get_Char_Index, (FT_Face face, FT_ULong code), (face, code))
ZORV_FORWARD(freetype, FT_Get_Sfnt_Table, (FT_Face face, FT_Sfnt_Tag tag), (face, tag))
ZORV_FORWARD(freetype, FT_Load_Char, (FT_Face face, FT_ULong code, FT_Int32 flags), (face, code, flags))
ZORV_FORWARD(freetype, FT_Load_Glyph, (FT_Face face, FT_UInt glyph, FT_Int32 flags), (face, glyph, flags))
ZORV_FORWARD(freetype, FT_Outline_Embolden, (FT_Outline* outline, FT_Pos strength), (outline, strength))
ZORV_FORWARD(freetype, FT_Render_Glyph, (FT_GlyphSlot slot, FT_Render_Mode mode), (slot, mode))
ZORV_FORWARD(freetype, FT_Select_Charmap, (FT_Face face, FT_Encoding encoding), (face, encoding))
ZORV_FORWARD(freetype, FT_Select_Size, (FT_Face face, FT_Int strike), (face, strike))
ZORV_FORWARD(freetype, FT_Set_Char_Size,
    (FT_Face face, FT_F26Dot6 width, FT_F26Dot6 height, FT_UInt horizontal, FT_UInt vertical),
    (face, width, height, horizontal, vertical))
ZORV_FORWARD(freetype, FT_Set_Pixel_Sizes, (FT_Face face, FT_UInt width, FT_UInt height), (face, width, height))
ZORV_FORWARD(freetype, FT_Set_Transform, (FT_Face face, FT_Matrix* matrix, FT_Vector* delta), (face, matrix, delta))

ZORV_FORWARD(fontconfig, FcCharSetHasChar, (const FcCharSet* set, FcChar32 c), (set, c))
ZORV_FORWARD(fontconfig, FcConfigAppFontAddDir, (FcConfig* config, const FcChar8* dir), (config, dir))
ZORV_FORWARD(fontconfig, FcConfigCreate, (void), ())
ZORV_FORWARD(fontconfig, FcConfigDestroy, (FcConfig* config), (config))
ZORV_FORWARD(fontconfig, FcConfigParseAndLoadFromMemory, (FcConfig* config, const FcChar8* text, FcBool complain),
    (config, text, complain))
ZORV_FORWARD(fontconfig, FcConfigSubstitute, (FcConfig* config, FcPattern* p, FcMatchKind kind), (config, p, kind))
ZORV_FORWARD(fontconfig, FcDefaultSubstitute, (FcPattern* p), (p))
ZORV_FORWARD(fontconfig, FcFontList, (FcConfig* config, FcPattern* p, FcObjectSet* os), (config, p, os))
ZORV_FORWARD(fontconfig, FcFontMatch, (FcConfig* config, FcPattern* p, FcResult* result), (config, p, result))
ZORV_FORWARD(fontconfig, FcFontSetDestroy, (FcFontSet* s), (s))
ZORV_FORWARD(fontconfig, FcObjectSetVaBuild, (const char* first, va_list va), (first, va))
ZORV_FORWARD(fontconfig, FcObjectSetDestroy, (FcObjectSet* os), (os))
ZORV_FORWARD(fontconfig, FcPatternAddBool, (FcPattern* p, const char* object, FcBool b), (p, object, b))
ZORV_FORWARD(fontconfig, FcPatternAddDouble, (FcPattern* p, const char* object, double d), (p, object, d))
ZORV_FORWARD(fontconfig, FcPatternAddInteger, (FcPattern* p, const char* object, int i), (p, object, i))
ZORV_FORWARD(fontconfig, FcPatternAddString, (FcPattern* p, const char* object, const FcChar8* s), (p, object, s))
ZORV_FORWARD(fontconfig, FcPatternCreate, (void), ())
ZORV_FORWARD(fontconfig, FcPatternDestroy, (FcPattern* p), (p))
ZORV_FORWARD(fontconfig, FcPatternGetCharSet, (const FcPattern* p, const char* object, int n, FcCharSet** c),
    (p, object, n, c))
ZORV_FORWARD(fontconfig, FcPatternGetInteger, (const FcPattern* p, const char* object, int n, int* i),
    (p, object, n, i))
ZORV_FORWARD(fontconfig, FcPatternGetString, (const FcPattern* p, const char* object, int n, FcChar8** s),
    (p, object, n, s))
ZORV_FORWARD(fontconfig, FcWeightFromOpenType, (int weight), (weight))

// The one with a list of arguments: through its va_list form.
FcObjectSet* FcObjectSetBuild(const char* first, ...)
{
    // A variable argument list cannot be passed on as it is to another function, so it is packed
    // into a va_list first.
    va_list va;
    va_start(va, first);
    // first is a named parameter and not part of va, so it is passed separately. The list ends at
    // the null pointer that the caller puts last; without it the reading would run past the
    // arguments. The caller owns the set and releases it with FcObjectSetDestroy.
    FcObjectSet* set = FcObjectSetVaBuild(first, va);
    // Has to run before the function returns, which is why the result is held in a variable.
    va_end(va);
    return set;
}

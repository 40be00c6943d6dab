// The C runtime's character-type locale. The program sets it once at start-up to the
// user's default, so that the runtime's case and space tests and its multibyte
// conversions agree with the ANSI code page; nothing changes it afterwards.
#pragma once

void InitRuntimeLocale();

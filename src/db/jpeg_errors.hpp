#pragma once
// libjpeg reports a broken picture by calling an exit routine: ours jumps back to the caller's
// setjmp instead of ending the program, and keeps the library quiet on stderr.
//
//   jpeg_decompress_struct info{};
//   ErreurJpeg erreur{};
//   info.err = BrancherErreursJpeg(erreur);
//   if (setjmp(erreur.saut) != 0) { jpeg_destroy_decompress(&info); return ...; }
//
// Only plain C objects may live in such a frame: leaving it by longjmp skips destructors.

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace valdrix {

struct ErreurJpeg {
  jpeg_error_mgr gestionnaire;
  std::jmp_buf saut;
};

[[noreturn]] inline void SortieJpeg(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErreurJpeg*>(info->err)->saut, 1);
}

inline void SilenceJpeg(j_common_ptr) {}

inline jpeg_error_mgr* BrancherErreursJpeg(ErreurJpeg& erreur) {
  jpeg_error_mgr* gestionnaire = jpeg_std_error(&erreur.gestionnaire);
  gestionnaire->error_exit = SortieJpeg;
  gestionnaire->output_message = SilenceJpeg;
  return gestionnaire;
}

}  // namespace valdrix

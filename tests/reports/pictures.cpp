/*
 * Builds small JPEG and PNG files in memory, so the tests need no picture files on disk. Both
 * encoders start from the same RGB buffer made by Pixels: JpegEssai feeds it row by row to
 * libjpeg, while PngEssai compresses it with zlib and assembles the chunks through Bloc. The
 * result is a complete encoded file held in a shared string.
 */
#include "pictures.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

namespace valdrix::test {
namespace {

std::vector<unsigned char> Pixels(int largeur, int hauteur) {
  std::vector<unsigned char> rgb(static_cast<std::size_t>(largeur * hauteur * 3));
  for (int y = 0; y < hauteur; ++y) {
    for (int x = 0; x < largeur; ++x) {
      unsigned char* p = &rgb[static_cast<std::size_t>((y * largeur + x) * 3)];
      // Less than two rows away from the line joining the top-left and bottom-right corners,
      // cross-multiplied to stay in integers. At 100 x 120 and x = 50, rows 59 to 61 are dark: row
      // 62 gives |6000 - 6200| = 200, which is not below 200.
      const bool diagonale = std::abs(x * hauteur - y * largeur) < 2 * largeur;
      p[0] = diagonale ? 20 : static_cast<unsigned char>(255 * x / largeur);
      p[1] = diagonale ? 20 : static_cast<unsigned char>(255 * y / hauteur);
      p[2] = diagonale ? 20 : 160;
    }
  }
  return rgb;
}

// Appends one PNG chunk: big-endian length, type, data, CRC. The length counts the data only,
// while the CRC covers the type as well.
void Bloc(std::string& png, const char* type, const std::string& donnees) {
  auto grand = [&](std::uint32_t v) {
    for (int d = 24; d >= 0; d -= 8) png.push_back(static_cast<char>((v >> d) & 0xFF));
  };
  grand(static_cast<std::uint32_t>(donnees.size()));
  const std::string corps = type + donnees;
  png += corps;
  grand(static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(corps.data()), static_cast<uInt>(corps.size()))));
}

}  // namespace

std::shared_ptr<const std::string> JpegEssai(int largeur, int hauteur) {
  const std::vector<unsigned char> rgb = Pixels(largeur, hauteur);
  jpeg_compress_struct info{};
  jpeg_error_mgr erreurs{};
  info.err = jpeg_std_error(&erreurs);
  jpeg_create_compress(&info);
  unsigned char* sortie = nullptr;
  unsigned long taille = 0;
  // Given a null buffer, libjpeg allocates the memory itself and leaves it to the caller, hence
  // the copy and the free after the compressor is destroyed.
  jpeg_mem_dest(&info, &sortie, &taille);
  info.image_width = static_cast<JDIMENSION>(largeur);
  info.image_height = static_cast<JDIMENSION>(hauteur);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 85, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW ligne = const_cast<unsigned char*>(&rgb[static_cast<std::size_t>(info.next_scanline) * static_cast<std::size_t>(largeur) * 3]);
    jpeg_write_scanlines(&info, &ligne, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  auto octets = std::make_shared<const std::string>(reinterpret_cast<char*>(sortie), taille);
  std::free(sortie);
  return octets;
}

std::shared_ptr<const std::string> PngEssai(int largeur, int hauteur) {
  const std::vector<unsigned char> rgb = Pixels(largeur, hauteur);
  std::string brut;
  for (int y = 0; y < hauteur; ++y) {
    brut.push_back('\0');  // no filter
    brut.append(reinterpret_cast<const char*>(&rgb[static_cast<std::size_t>(y * largeur * 3)]), static_cast<std::size_t>(largeur * 3));
  }
  uLongf taille = compressBound(static_cast<uLong>(brut.size()));
  std::string compresse(taille, '\0');
  if (compress(reinterpret_cast<Bytef*>(compresse.data()), &taille, reinterpret_cast<const Bytef*>(brut.data()),
               static_cast<uLong>(brut.size())) != Z_OK)
    throw std::runtime_error("zlib");
  // compress has replaced the worst-case bound in taille by the real size; the unused tail must
  // not go into IDAT.
  compresse.resize(taille);

  std::string png("\x89PNG\r\n\x1A\n", 8);
  std::string entete;
  for (int v : {largeur, hauteur})
    for (int d = 24; d >= 0; d -= 8) entete.push_back(static_cast<char>((v >> d) & 0xFF));
  // The explicit length keeps the zero bytes, at which a plain C string would end. With width and
  // height this makes the 13 bytes of IHDR.
  entete += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  Bloc(png, "IHDR", entete);
  Bloc(png, "IDAT", compresse);
  Bloc(png, "IEND", "");
  return std::make_shared<const std::string>(std::move(png));
}

}  // namespace valdrix::test

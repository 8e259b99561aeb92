// Replays a corpus without libFuzzer: every file of the folders given (and every file given) is
// fed once to the harness, in name order, as the fuzzer fed it when it was kept. A crash or a
// sanitizer report fails the run; an empty corpus too, since it would prove nothing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> fichiers;
  for (int i = 1; i < argc; ++i) {
    // Absolute: a harness may move to its scratch folder on its first input.
    const std::filesystem::path chemin = std::filesystem::absolute(argv[i]);
    if (std::filesystem::is_directory(chemin)) {
      for (const auto& entree : std::filesystem::recursive_directory_iterator(chemin)) {
        if (entree.is_regular_file()) fichiers.push_back(entree.path());
      }
    } else {
      fichiers.push_back(chemin);
    }
  }
  std::sort(fichiers.begin(), fichiers.end());
  if (fichiers.empty()) {
    std::cerr << "no input to replay\n";
    return 1;
  }
  for (const auto& fichier : fichiers) {
    std::ifstream entree(fichier, std::ios::binary);
    if (!entree) {
      std::cerr << "cannot read " << fichier << "\n";
      return 1;
    }
    const std::string octets((std::istreambuf_iterator<char>(entree)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(octets.data()), octets.size());
  }
  std::cout << fichiers.size() << " inputs replayed\n";
  return 0;
}

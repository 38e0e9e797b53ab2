// Writes the segmenter fuzz target's seeds into the folder argv[1]: short
// texts in the segmented scripts, with spaces, digits, punctuation and
// broken UTF-8.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write-segmenter-seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::fprintf(stderr, "cannot create %s\n", dir.c_str());
    return 1;
  }
  const std::string seeds[] = {
      "我们在北京大学学习中文。",
      "你好 世界",
      "สวัสดีครับ ภาษาไทย",
      "東京でひらがなとカタカナを書く",
      "안녕하세요반갑습니다",
      "第12回 don't ab",
      std::string("中\0国", 4),
      "中国\xE4\xB8",
      "\x80\xBF\xC3",
      "\xE3\x80\x80\t\n \xEE\x97\xA5",
  };
  int n = 0;
  for (const std::string& seed : seeds) {
    std::ofstream(dir + "/seed-" + std::to_string(n++), std::ios::binary) << seed;
  }
  return 0;
}

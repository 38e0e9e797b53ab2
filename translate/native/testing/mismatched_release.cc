// The negative control of the test allocator's operators: with it linked
// in, gives a block back through the wrong function, which AddressSanitizer
// must still report. The argument names the mistake:
//   free    a block of new given to free (alloc-dealloc-mismatch)
//   array   a block of new given to delete[] (alloc-dealloc-mismatch)
//   sized   a block given to sized delete with another size
//           (new-delete-type-mismatch)
// Exits 0 when nothing was reported, 2 on an unknown argument.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Through a volatile pointer so that the compiler neither sees nor removes
// the pair.
int *volatile block;

}  // namespace

int main(int argc, char **argv) {
  const char *mistake = argc == 2 ? argv[1] : "";
  if (std::strcmp(mistake, "free") == 0) {
    block = new int(1);
    std::free(block);
  } else if (std::strcmp(mistake, "array") == 0) {
    block = new int(1);
    delete[] block;
  } else if (std::strcmp(mistake, "sized") == 0) {
    block = static_cast<int *>(::operator new(sizeof(int)));
    ::operator delete(block, 4 * sizeof(int));
  } else {
    std::fprintf(stderr, "usage: %s free|array|sized\n", argv[0]);
    return 2;
  }
  std::printf("%s: no report\n", mistake);
  return 0;
}

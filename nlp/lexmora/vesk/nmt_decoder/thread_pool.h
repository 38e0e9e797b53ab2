// The pool a caller may hand to the batch decoder: Schedule runs each
// closure exactly once, on any thread; the decoder waits for its own
// closures before it returns.
#ifndef NLP_LEXMORA_VESK_NMT_DECODER_THREAD_POOL_H_
#define NLP_LEXMORA_VESK_NMT_DECODER_THREAD_POOL_H_

#include <functional>

namespace morva_nmt {

class ThreadPool {
 public:
  virtual ~ThreadPool() = default;
  virtual void Schedule(std::function<void()> closure) = 0;
};

}  // namespace morva_nmt

#endif  // NLP_LEXMORA_VESK_NMT_DECODER_THREAD_POOL_H_

// Census: named trackers of per-sentence statistics. A Tracker<T> keeps the
// count, sum, sum of squares, minimum and maximum of the values added, in
// T's arithmetic (integer trackers wrap). Get<Tracker<T>>(name) creates the
// tracker on first request; asking for a name under another tracker type is
// a fatal check. RecordLap adds a lap's CPU, wall and idle (wall - CPU,
// never below 0) seconds to the trackers name/CPU, name/Wall, name/Idle.
// One census belongs to one thread.
#ifndef NLP_MORVA_NLP_CENSUS_H_
#define NLP_MORVA_NLP_CENSUS_H_

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "base/logging.h"
#include "nlp/morva/base/timer.h"

namespace morva_nlp {

template <typename T>
class Tracker {
 public:
  void Add(T x) {
    if constexpr (std::is_integral_v<T>) {
      // Integer trackers wrap: the sums are formed in the unsigned type.
      using U = std::make_unsigned_t<T>;
      count_ = static_cast<T>(static_cast<U>(count_) + U{1});
      sum_ = static_cast<T>(static_cast<U>(sum_) + static_cast<U>(x));
      sum_squares_ = static_cast<T>(static_cast<U>(sum_squares_) +
                                    static_cast<U>(x) * static_cast<U>(x));
    } else {
      count_ += 1;
      sum_ += x;
      sum_squares_ += x * x;
    }
    min_ = std::min(min_, x);
    max_ = std::max(max_, x);
  }
  T count() const { return count_; }
  T sum() const { return sum_; }
  T sum_squares() const { return sum_squares_; }
  T min() const { return min_; }
  T max() const { return max_; }

 private:
  T count_ = 0;
  T sum_ = 0;
  T sum_squares_ = 0;
  T min_ = std::numeric_limits<T>::max();
  T max_ = std::numeric_limits<T>::lowest();
};

template <typename T>
struct CensusType;
template <>
struct CensusType<Tracker<int>> { static constexpr int32_t kType = 1; };
template <>
struct CensusType<Tracker<unsigned int>> { static constexpr int32_t kType = 3; };
template <>
struct CensusType<Tracker<double>> { static constexpr int32_t kType = 6; };

class Census {
 public:
  struct Obj {
    virtual ~Obj() = default;
  };
  template <typename T>
  struct ObjT : Obj {
    T value;
  };

  template <typename T>
  T* Get(const std::string& name) {
    const int32_t type = CensusType<T>::kType;
    auto [it, inserted] = items_.try_emplace(name);
    Item* item = &it->second;
    if (inserted) {
      item->obj = std::make_unique<ObjT<T>>();
      item->type = type;
    }
    CHECK(type == item->type) << name;
    return &static_cast<ObjT<T>*>(item->obj.get())->value;
  }

  size_t size() const { return items_.size(); }

 private:
  struct Item {
    std::unique_ptr<Obj> obj;
    int32_t type = 0;
  };
  std::map<std::string, Item> items_;
};

void RecordLap(const std::string& name, const morva_base::Lap& lap, Census* census);

}  // namespace morva_nlp

#endif  // NLP_MORVA_NLP_CENSUS_H_

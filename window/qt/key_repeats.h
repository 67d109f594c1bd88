// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tells a key the system repeats because it is held down from a new press. An X server repeats a held key as
// a release and a press that carry the same time; Qt marks them as repeats only when the press has already
// arrived as it reads the release, which a busy machine often misses, so the pair is matched here afterwards.
// Elsewhere Qt's own mark is the whole answer.

#include <QObject>
#include <map>

class QKeyEvent;

namespace vellatro {

class KeyRepeats final : public QObject {
 public:
  // Watches every key release in the application while it lives.
  explicit KeyRepeats(QObject* parent);

  bool Repeated(const QKeyEvent& press) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The X server's pairs are matched only on X: other systems' clocks may give a quick new press the time
  // of the release before it.
  bool pairsByTime_;
  std::map<int, quint64> lastRelease_;  // by key, the time of its last release
};

}  // namespace vellatro

#pragma once

#include "Preferences/Kit/PBinding.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

// The options of a segmented control or dropdown, seen by index: their titles, which one the
// bound value equals (-1 for none), and how to choose one. Built from a binding and a list of
// (value, title) pairs of any comparable type.
struct POptionList {
    QStringList titles;
    std::function<int()> currentIndex;
    std::function<void(int)> choose;

    template <typename T> static POptionList of(PBinding<T> binding, const QList<QPair<T, QString>>& options)
    {
        POptionList list;
        QList<T> values;
        for (const auto& option : options) {
            values.append(option.first);
            list.titles.append(option.second);
        }
        list.currentIndex = [binding, values] {
            const T current = binding.get();
            for (qsizetype i = 0; i < values.size(); ++i) {
                if (values.at(i) == current)
                    return int(i);
            }
            return -1;
        };
        list.choose = [binding, values](int index) {
            if (index >= 0 && index < values.size())
                binding.set(values.at(index));
        };
        return list;
    }
};

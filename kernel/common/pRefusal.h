#pragma once
// The one shape of "no" that rules functions give a form: the message in the system's words
// and the name of the input to put the focus on (empty: none in particular).
//
//     std::optional<TRefusal> CheckSupplier(const TSupplierRow &r)
//     {
//         if (r.Supplier.trimmed().isEmpty())
//             return TRefusal{"请输入供应商名称！", "Supplier"};
//         return std::nullopt;
//     }
//
// Deep inside a save a refusal is thrown as TRefused, so the transaction rolls back; the form
// catches it (GuardSlot does), shows the message and focuses the field.
#include <QString>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

struct TRefusal {
    QString message;
    QString field;
    int row = -1; // the row of a list field (a grid), -1 for none
};

class TRefused : public std::runtime_error {
public:
    explicit TRefused(TRefusal r)
        : std::runtime_error(r.message.toStdString()), m_refusal(std::move(r)) {}
    TRefused(const QString &message, const QString &field = {})
        : TRefused(TRefusal{message, field}) {}
    const TRefusal &refusal() const { return m_refusal; }
    const QString &message() const { return m_refusal.message; }
    const QString &field() const { return m_refusal.field; }

private:
    TRefusal m_refusal;
};

// Throws the refusal, if there is one: a check's answer inside a save or a GuardSlot.
inline void ThrowIfRefused(const std::optional<TRefusal> &refusal)
{
    if (refusal)
        throw TRefused(*refusal);
}

// A value or the reason there is none.
template <typename T>
class TOutcome {
public:
    TOutcome(T value) : m_v(std::move(value)) {}
    TOutcome(TRefusal r) : m_v(std::move(r)) {}
    bool ok() const { return m_v.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T &value() const { return std::get<0>(m_v); }
    T &value() { return std::get<0>(m_v); }
    const T &operator*() const { return value(); }
    const T *operator->() const { return &value(); }
    const TRefusal &refusal() const { return std::get<1>(m_v); }
    // The value, or throws TRefused.
    const T &orThrow() const
    {
        if (!ok())
            throw TRefused(refusal());
        return value();
    }

private:
    std::variant<T, TRefusal> m_v;
};

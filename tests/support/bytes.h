#pragma once

#include <QByteArray>

#include <cstddef>

// The bytes of a literal without its closing NUL, NULs inside included.
template <std::size_t N>
QByteArray bytes(const char (&literal)[N])
{
    return QByteArray(literal, N - 1);
}

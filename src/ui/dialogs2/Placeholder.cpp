// Replaced by the first dialog of this library.

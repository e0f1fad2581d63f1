namespace lv { void devicesPlaceholder() {} }

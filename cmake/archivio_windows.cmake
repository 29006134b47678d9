# The Windows archive: to come

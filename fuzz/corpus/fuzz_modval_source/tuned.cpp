int a = M(1);
const char* s = "M(x)"; int b = M(0x1F) + M1(2.5f);
/* M(q)
 */ x = M("a\"b");
// c \
  M(y)
int c = M(-5);

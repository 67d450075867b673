# The dialogs' texts per language resource prefix (language types 0..19:
# "" Simplified Chinese, "ENG" English, "KR", "JP", ...). English and
# Simplified Chinese are the product's own wording; the others are
# translations of the English texts.
#
# prompt: the prompt dialog ("UICANNOTDOWN"); quit: the quit window
# ("UIQUITWINDOW", only for the languages that have their own); agreement:
# the agreement window's title ("UIAGREEMENT").

PROMPT_KEYS = ["remind", "tip1", "tip2", "ok", "cancal", "backup", "goon", "quit", "faq",
               "reboot", "single"]

PROMPT = {
    "ENG": ["Reminder", "Are you sure you want to quit?", "", "Yes", "No", "Backup",
            "Continue", "OK", "View tutorial", "Restart", "Tutorial"],
    "": ["提醒", "您确定要退出安装吗？", "您的电脑性能无法运行模拟器，安装将终止.", "确定", "取消",
         "备份", "继续", "取消", "查看教程", "立即重启", "教程"],
    "KR": ["알림", "설치를 종료하시겠습니까?", "", "예", "아니요", "백업", "계속", "확인",
           "튜토리얼 보기", "다시 시작", "튜토리얼"],
    "JP": ["お知らせ", "インストールを終了してもよろしいですか？", "", "はい", "いいえ",
           "バックアップ", "続行", "OK", "手順を見る", "再起動", "チュートリアル"],
    "VN": ["Nhắc nhở", "Bạn có chắc chắn muốn thoát không?", "", "Có", "Không", "Sao lưu",
           "Tiếp tục", "OK", "Xem hướng dẫn", "Khởi động lại", "Hướng dẫn"],
    "RU": ["Напоминание", "Вы действительно хотите выйти?", "", "Да", "Нет", "Бэкап",
           "Продолжить", "ОК", "Инструкция", "Перезагрузка", "Справка"],
    "DE": ["Hinweis", "Möchten Sie die Installation wirklich beenden?", "", "Ja", "Nein",
           "Sichern", "Weiter", "OK", "Anleitung", "Neustart", "Anleitung"],
    "FR": ["Rappel", "Voulez-vous vraiment quitter ?", "", "Oui", "Non", "Sauvegarder",
           "Continuer", "OK", "Tutoriel", "Redémarrer", "Tutoriel"],
    "TL": ["Paalala", "Sigurado ka bang gusto mong umalis?", "", "Oo", "Hindi", "I-backup",
           "Magpatuloy", "OK", "Tingnan ang gabay", "I-restart", "Gabay"],
    "MS": ["Peringatan", "Adakah anda pasti mahu keluar?", "", "Ya", "Tidak", "Sandaran",
           "Teruskan", "OK", "Lihat tutorial", "Mula semula", "Tutorial"],
    "PT": ["Lembrete", "Tem certeza de que deseja sair?", "", "Sim", "Não", "Backup",
           "Continuar", "OK", "Ver tutorial", "Reiniciar", "Tutorial"],
    "TH": ["แจ้งเตือน", "คุณแน่ใจหรือไม่ว่าต้องการออก?", "", "ใช่", "ไม่", "สำรองข้อมูล",
           "ดำเนินการต่อ", "ตกลง", "ดูบทแนะนำ", "รีสตาร์ท", "บทแนะนำ"],
    "ES": ["Aviso", "¿Seguro que desea salir?", "", "Sí", "No", "Copia", "Continuar",
           "Aceptar", "Ver tutorial", "Reiniciar", "Tutorial"],
    "ID": ["Pengingat", "Apakah Anda yakin ingin keluar?", "", "Ya", "Tidak", "Cadangkan",
           "Lanjutkan", "OK", "Lihat tutorial", "Mulai ulang", "Tutorial"],
    "TW": ["提醒", "您確定要結束安裝嗎？", "", "確定", "取消", "備份", "繼續", "確定",
           "查看教學", "立即重啟", "教學"],
    "PL": ["Przypomnienie", "Czy na pewno chcesz zakończyć?", "", "Tak", "Nie", "Kopia",
           "Kontynuuj", "OK", "Poradnik", "Restartuj", "Poradnik"],
    "TR": ["Hatırlatma", "Çıkmak istediğinizden emin misiniz?", "", "Evet", "Hayır",
           "Yedekle", "Devam", "Tamam", "Rehberi gör", "Yeniden başlat", "Rehber"],
    "IT": ["Promemoria", "Vuoi davvero uscire?", "", "Sì", "No", "Backup", "Continua", "OK",
           "Vedi guida", "Riavvia", "Guida"],
    "AR": ["تذكير", "هل أنت متأكد من أنك تريد الخروج؟", "", "نعم", "لا", "نسخ احتياطي",
           "متابعة", "موافق", "عرض الدليل", "إعادة التشغيل", "الدليل"],
    "IN": ["अनुस्मारक", "क्या आप वाकई बाहर निकलना चाहते हैं?", "", "हाँ", "नहीं", "बैकअप",
           "जारी रखें", "ठीक है", "ट्यूटोरियल देखें", "पुनः आरंभ", "ट्यूटोरियल"],
}

QUIT_KEYS = ["primary", "base", "ok", "cancal"]

QUIT = {
    "ENG": ["I'm one step away from owning me. Do you really want to quit?",
            "If you have any questions, you can click here", "Sign out", "Install now"],
    "": ["还差一步就拥有我了，真的要退出么？", "有问题可以点击这里", "残忍退出", "立即安装"],
    "KR": ["한 걸음만 더 가면 저를 가질 수 있어요. 정말 종료하시겠어요?",
           "궁금한 점이 있으면 여기를 클릭하세요", "종료", "지금 설치"],
    "JP": ["あと一歩で私があなたのものに。本当に終了しますか？",
           "ご不明な点は、こちらをクリックしてください", "終了する", "今すぐインストール"],
    "VN": ["Chỉ còn một bước nữa là bạn có tôi. Bạn thật sự muốn thoát?",
           "Nếu có thắc mắc, bạn có thể nhấp vào đây", "Thoát", "Cài đặt ngay"],
    "RU": ["Остался всего один шаг. Вы действительно хотите выйти?",
           "Если у вас есть вопросы, нажмите здесь", "Выйти", "Установить"],
    "PT": ["Falta só um passo para você me ter. Quer mesmo sair?",
           "Se tiver alguma dúvida, clique aqui", "Sair", "Instalar agora"],
    "TH": ["อีกเพียงก้าวเดียวก็จะได้ฉันไปแล้ว ต้องการออกจริงหรือ?",
           "หากมีคำถาม คลิกที่นี่ได้เลย", "ออก", "ติดตั้งเลย"],
    "ES": ["Solo falta un paso para tenerme. ¿De verdad quieres salir?",
           "Si tienes alguna pregunta, haz clic aquí", "Salir", "Instalar ahora"],
    "ID": ["Tinggal satu langkah lagi untuk memilikiku. Yakin ingin keluar?",
           "Jika ada pertanyaan, Anda dapat klik di sini", "Keluar", "Instal sekarang"],
    "TW": ["還差一步就擁有我了，真的要離開嗎？", "有問題可以點擊這裡", "殘忍離開", "立即安裝"],
}

AGREEMENT_TITLE = {
    "ENG": "Vyn End-User License Agreement",
    "": "VYN用户服务协议",
    "KR": "Vyn 최종 사용자 라이선스 계약",
    "JP": "Vyn 使用許諾契約",
    "VN": "Thỏa thuận cấp phép Vyn",
    "RU": "Лицензионное соглашение Vyn",
    "DE": "Vyn Lizenzvertrag",
    "FR": "Contrat de licence Vyn",
    "TL": "Kasunduan sa Lisensya ng Vyn",
    "MS": "Perjanjian Lesen Vyn",
    "PT": "Contrato de Licença Vyn",
    "TH": "ข้อตกลงการอนุญาตใช้งาน Vyn",
    "ES": "Contrato de licencia de Vyn",
    "ID": "Perjanjian Lisensi Vyn",
    "TW": "VYN使用者服務協議",
    "PL": "Umowa licencyjna Vyn",
    "TR": "Vyn Lisans Sözleşmesi",
    "IT": "Contratto di licenza Vyn",
    "AR": "اتفاقية ترخيص Vyn",
    "IN": "Vyn लाइसेंस अनुबंध",
}
